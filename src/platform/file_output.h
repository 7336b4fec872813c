#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace konnexa {

// Adds text at the end of a file as one whole: opens it for writing, creating it when it does
// not exist (readable by everyone, writable by its owner, as the umask allows) and keeping its
// contents when it does; writes every byte after its last byte; forces them to disk; closes it.
// Other programs may read and write the file meanwhile.
//
// The text is written whole or not at all: when any byte of it cannot be written or forced to
// disk (a full disk, a file size limit, an I/O error), the file is cut back to the size it had
// before the call, so that it never ends in a part of the text and the next text starts on a
// line of its own. A file this call created is then removed again, so that a first text that
// could not be written leaves no empty file behind. (Another writer that adds to the file at the
// same moment may lose what it added after this text's start.)
//
// Returns an empty code when all of the text is in the file, else the code of the step that
// failed; nothing of the text is in the file then.
std::error_code AppendToFile(const std::string& fileName, std::string_view text);

// Reads a whole file into text. Returns an empty code when it was read; the code for "no such
// file or directory" when there is no file of that name (a link that leads nowhere counts as
// none); any other code when the file is there but cannot be read (no rights, a folder, a read
// error). Only a regular file of at most kLargestReadFile bytes is read: a device, a pipe or a
// larger file is refused (FileError) without waiting for it. text is empty unless the file was
// read.
std::error_code ReadFileContent(const std::string& fileName, std::string& text);

// Replaces the content of a file by text in one step, so that a reader (or a crash at any
// moment) sees either the old content or the whole new one:
// - the text goes into a new file of a name no other file has, in the file's own folder;
// - it gets the old file's permissions and group; a new file gets those of a newly created file;
// - it is forced to disk, renamed over the old name, and the folder is forced to disk.
// On Linux a symbolic link is followed: the file it leads to is replaced (and created when the
// link leads nowhere yet), and the link itself stays. Links are followed only where the kernel
// would follow them for an open: a link that belongs to another user, in a folder that everyone
// may write to and that has the sticky bit (such as /tmp), is not followed unless it belongs to
// the folder's owner, and is refused (FileError::ForeignLinkInSharedFolder). A file that belongs
// to another user is not replaced (FileError::OwnedByAnotherUser): a new file in its place would
// take it from its owner. Both refusals compare equal to std::errc::permission_denied.
// On Windows the name itself is replaced, a link there too, so that nothing is ever written
// through a link; replacing another user's file takes the right to delete it.
// Returns an empty code when the new content is in place, else the code of the step that
// failed; the old file is then unchanged and no new file is left behind.
std::error_code ReplaceFileContent(const std::string& fileName, std::string_view text);

// Puts text in the place of what a file holds, without ever deleting what the name leads to:
// - a regular file, or a name that leads to none yet, is replaced whole as ReplaceFileContent
//   does (with its refusals), so that a failed write leaves the old file as it was;
// - a device, a named pipe or anything else that is no regular file and no folder cannot be
//   replaced; it gets the text written to it as AppendToFile does. That holds for a link to a
//   pipe that has no name of its own too, such as /dev/stdout or /dev/fd/1 of a pipeline;
// - symbolic links are followed as ReplaceFileContent follows them.
// Returns an empty code when the text is in place, else the code of the step that failed.
std::error_code OverwriteFile(const std::string& fileName, std::string_view text);

// Removes the new files that earlier replacements of fileName's content left behind when their
// process was ended in the middle (by a kill or a power cut): those of that name's pattern in
// the file's folder, older than a minute, so that a replacement still under way is left alone.
void RemoveStaleReplacements(const std::string& fileName);

}  // namespace konnexa
