/*
 * Asks for a file name with the system's save dialog, turning the program's filter text into the
 * dialog's filter list. SaveDialogFilter accepts either one description, whose patterns are read
 * from its parentheses, or "|"-separated description and pattern pairs. AskSaveFileName proposes
 * the file name alone, takes the default suffix without its dot and returns the chosen path, or
 * nothing when the dialog returns FALSE.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "platform/windows/wide_text.h"
#include "win32/dialogs/dialogs.h"

namespace konnexa::win32 {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// The patterns a description names in its last parentheses ("Texte (*.txt *.log)"), with ";"
// between them as the dialog wants; "*.*" when it names none.
std::string PatternsOf(std::string_view description) {
    // The last '(' and the last ')' are used, so a description like "Logs (old) (*.log)" gives
    // "*.log".
    const std::size_t open = description.rfind('(');
    const std::size_t close = description.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return "*.*";
    }
    std::string patterns;
    std::string_view inside = description.substr(open + 1, close - open - 1);
    while (!inside.empty()) {
        // Blanks split the patterns. Empty pieces from doubled blanks are skipped, so "(*.a  *.b)"
        // gives "*.a;*.b".
        const std::size_t blank = inside.find(' ');
        const std::string_view pattern = Trimmed(inside.substr(0, blank));
        if (!pattern.empty()) {
            patterns += patterns.empty() ? "" : ";";
            patterns += pattern;
        }
        inside = blank == std::string_view::npos ? std::string_view() : inside.substr(blank + 1);
    }
    return patterns.empty() ? "*.*" : patterns;
}

}  // namespace

std::wstring SaveDialogFilter(std::string_view filter) {
    std::string pairs;
    if (filter.find('|') != std::string_view::npos) {
        // Description and patterns alternate; a trailing "|" ends the list.
        std::vector<std::string_view> parts;
        while (!filter.empty()) {
            const std::size_t bar = filter.find('|');
            parts.push_back(filter.substr(0, bar));
            filter = bar == std::string_view::npos ? std::string_view() : filter.substr(bar + 1);
        }
        // "Text (*.txt)|*.txt|" splits into two parts, because the trailing bar empties the rest
        // and ends the loop. The result is "Text (*.txt)", "\0", "*.txt", "\0".
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
            pairs.append(parts[i]).push_back('\0');
            pairs.append(Trimmed(parts[i + 1])).push_back('\0');
        }
        // A leftover description without its patterns, as in "A (*.a)|*.a|B (*.b)", gets the
        // patterns read from its parentheses.
        if (parts.size() % 2 == 1 && !Trimmed(parts.back()).empty()) {
            pairs.append(parts.back()).push_back('\0');
            pairs.append(PatternsOf(parts.back())).push_back('\0');
        }
    } else if (!Trimmed(filter).empty()) {
        pairs.append(filter).push_back('\0');
        pairs.append(PatternsOf(filter)).push_back('\0');
    }
    // The closing extra zero ends the list. An empty filter gives only this zero.
    pairs.push_back('\0');
    return WideFromUtf8(pairs);
}

std::optional<std::string> AskSaveFileName(HWND owner, const SaveFileQuestion& question) {
    // Room for long paths; the name proposed goes in first.
    std::wstring name = WideFromUtf8(question.fileName);
    // Only the part after the last slash or backslash is proposed, and the folder comes from
    // lpstrInitialDir.
    if (const std::size_t slash = name.find_last_of(L"\\/"); slash != std::wstring::npos) {
        name.erase(0, slash + 1);
    }
    // The buffer is zero-filled and the copy takes at most size - 1 characters, so the proposed
    // name always ends in a zero.
    std::vector<wchar_t> buffer(32768, L'\0');
    name.copy(buffer.data(), std::min(name.size(), buffer.size() - 1));

    const std::wstring title = WideFromUtf8(question.title);
    const std::wstring filter = SaveDialogFilter(question.filter);
    std::string_view suffix = question.defaultSuffix;
    // A leading dot is dropped because lpstrDefExt takes the extension without it: ".txt" becomes
    // "txt".
    if (!suffix.empty() && suffix.front() == '.') {
        suffix.remove_prefix(1);
    }
    const std::wstring defaultExtension = WideFromUtf8(suffix);
    const std::wstring folder = WideFromUtf8(question.folder);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner != nullptr ? owner : GetActiveWindow();
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    // Empty texts pass null, so the dialog falls back to its own folder, title and no default
    // extension.
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
    dialog.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
    // OFN_NOCHANGEDIR keeps the process's current directory unchanged by browsing.
    // OFN_OVERWRITEPROMPT asks before an existing file is replaced.
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   OFN_NOCHANGEDIR | OFN_ENABLESIZING;
    if (GetSaveFileNameW(&dialog) == FALSE) {
        return std::nullopt;
    }
    // On success the buffer holds the full chosen path, ended by a zero.
    return Utf8FromWide(buffer.data());
}

}  // namespace konnexa::win32
