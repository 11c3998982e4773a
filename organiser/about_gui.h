#pragma once

// The about box: the logo on the suite's blue, the version, and whether the
// legacy printing engine is installed. Any click closes it.

struct KvWindowStack;

void kv_about_gui_run(KvWindowStack* stack);
