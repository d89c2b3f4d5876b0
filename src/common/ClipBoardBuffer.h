#pragma once
// Carries grid rows between the editing windows and the system clipboard, one row per line (CR LF).
#include <cstddef>
#include <string>

namespace dravik {

class TUserInterface;

class TClipBoardBuffer {
public:
    static constexpr std::size_t Capacity = 32760; // bytes, including the terminating zero

    void Clear();
    void AddLine(const std::string& text);
    int CountLines(int limit) const;
    bool ReadLine(std::string& line);
    void CopyToClipboard(TUserInterface& ui) const;
    void PasteFromClipboard(TUserInterface& ui);

    std::string Text() const; // the text up to the first zero byte

private:
    std::size_t TextEnd(std::size_t from) const; // the first zero byte at or after from

    std::string buf_ = std::string(Capacity, '\0'); // zero-terminated content
    std::size_t cursor_ = 0;
};

} // namespace dravik
