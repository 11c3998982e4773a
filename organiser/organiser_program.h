#pragma once

// The Organiser program: its configuration for the shared start-up. The
// program is single-instance; a second start presents the running one.

struct KvApplicationConfiguration;

inline constexpr char ORGANISER_APPLICATION_ID[] = "org.kavelstrom.Organiser";

void organiser_configure(KvApplicationConfiguration* config);
