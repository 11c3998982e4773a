#pragma once

// The question a save asks before it replaces a file that something else
// has written since this program read or saved it. It must not pass for
// the routine "Overwrite?" that every save over a known file asks: it has
// a title of its own, its overwrite button says what it discards, and
// Return and Escape answer Cancel.

#include "gui/message.h"

#include <initializer_list>

struct KvFileStamp;

// The response of the overwrite button.
inline constexpr int KV_CHANGED_FILE_OVERWRITE = 1;

// The question's text about the file at `path`, changed (or, with
// `appeared`, made where there was none) by another program or another
// `program` ("Kavelstrom Editor").
char* kv_changed_file_question_text(const char* path, int appeared, const char* program);
// Asks it, with the overwrite button first, then `others` (whose responses
// differ from KV_CHANGED_FILE_OVERWRITE), then Cancel, which has the focus.
// The response of the chosen button, GTK_RESPONSE_CANCEL for Cancel,
// GTK_RESPONSE_DELETE_EVENT when the question was closed.
int kv_changed_file_question_ask(KvWindowStack* stack, const char* path, int appeared, const char* program,
                                 std::initializer_list<KvQuestionButton> others = {});
// Before a save over the stamped file: 1 when nothing else has written it
// since it was stamped, or the user chose to overwrite what did.
int kv_changed_file_question_allows_save(KvWindowStack* stack, KvFileStamp* stamp, const char* program);
