#pragma once

#include <string>
#include <string_view>

#include "monitor/report_list.h"

namespace konnexa {

// The text as the filter compares it: A to Z and the Latin-1 capitals (Ä, Ö, Ü, À ... Þ) in
// lower case, every other byte as it is.
std::string FoldCase(std::string_view utf8);
// Appends the text as FoldCase gives it.
void AppendFolded(std::string& out, std::string_view utf8);

// Whether folded text appears in text, compared case-folded as FoldCase does.
bool ContainsFolded(std::string_view text, std::string_view foldedNeedle);

// The quick filter of a list: a row passes when its caption or any sub-item contains the
// filter's text, case ignored. An empty filter passes every row. It only decides what a view
// shows; the list itself stays as it is.
class RowFilter {
public:
    void SetText(std::string_view text);
    // The text as given.
    const std::string& Text() const { return text_; }
    // The text as it is compared: FoldCase of it.
    const std::string& Folded() const { return folded_; }
    bool Empty() const { return folded_.empty(); }

    bool Matches(const ReportRow& row) const;
    // Whether every row this filter lets through also passes a filter of earlier text: the
    // filter's text contains it, case ignored (typing on narrows the choice).
    bool Narrows(std::string_view earlier) const;

private:
    std::string text_;
    std::string folded_;
};

}  // namespace konnexa
