#pragma once

// Whole folder trees: copying one into a new place and deleting one.
// Symbolic links are never followed: a link is copied as a link and
// deleted as a link.

// Copies the folder `source` with everything in it to `destination`, which
// must not exist yet. "Cannot copy folder." after the file layer's message.
int kv_folder_tree_copy(const char* source, const char* destination);
// Deletes the folder and everything in it; a missing folder is success.
// "Cannot delete folder." after the file layer's message.
int kv_folder_tree_delete(const char* path);
