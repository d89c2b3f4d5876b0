#include "common/ClipBoardBuffer.h"

#include "common/UserInterface.h"

#include <algorithm>
#include <cstring>

namespace dravik {

std::size_t TClipBoardBuffer::TextEnd(std::size_t from) const {
    const auto end = buf_.find('\0', from);
    return end == std::string::npos ? buf_.size() : end;
}

void TClipBoardBuffer::Clear() {
    buf_[0] = '\0';
    cursor_ = 0;
}

void TClipBoardBuffer::AddLine(const std::string& text) {
    // The line, CR, LF and the terminating zero must fit; otherwise the line is dropped.
    if (text.size() + 3 > Capacity - cursor_) return;
    std::memcpy(&buf_[cursor_], text.data(), text.size());
    cursor_ += text.size();
    buf_[cursor_++] = '\r';
    buf_[cursor_++] = '\n';
    buf_[cursor_] = '\0';
}

int TClipBoardBuffer::CountLines(int limit) const {
    int count = 0;
    for (std::size_t i = 0; count < limit && i < buf_.size() && buf_[i] != '\0'; ++i)
        if (buf_[i] == '\r') ++count;
    return count;
}

bool TClipBoardBuffer::ReadLine(std::string& line) {
    const std::size_t end = TextEnd(cursor_);
    const char* first = buf_.data() + cursor_;
    const auto* cr = static_cast<const char*>(std::memchr(first, '\r', end - cursor_));
    if (cr == nullptr) return false;
    const auto at = static_cast<std::size_t>(cr - buf_.data());
    line.assign(buf_, cursor_, at - cursor_);
    buf_[at] = '\0';
    // Skip the line feed after the CR, but never the terminating zero of a text cut after a CR.
    cursor_ = std::min(at + 2, end);
    return true;
}

void TClipBoardBuffer::CopyToClipboard(TUserInterface& ui) const {
    ui.SetClipboardText(Text());
}

void TClipBoardBuffer::PasteFromClipboard(TUserInterface& ui) {
    // Text from other programs may end its lines with a lone LF or a lone CR: every line end becomes
    // CR LF, so ReadLine finds each line.
    const std::string text = ui.ClipboardText();
    const std::size_t room = Capacity - 1;
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size() && n < room; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            buf_[n++] = '\r';
            if (n < room) buf_[n++] = '\n';
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            buf_[n++] = c;
        }
    }
    buf_[n] = '\0';
    cursor_ = 0;
}

std::string TClipBoardBuffer::Text() const {
    return buf_.substr(0, TextEnd(0));
}

} // namespace dravik
