#pragma once
// What a component may ask of the widget that shows it on the datapath drawing. Every operation is
// optional: a widget implements those that make sense for it.
#include <string>
#include <vector>

namespace dravik {

class TView {
public:
    virtual ~TView() = default;
    // Multiplexer or bus: highlight data input index.
    virtual void SetIndex(int /*index*/) {}
    // Label or register box text.
    virtual void SetText(const std::string& /*text*/) {}
    // Register box colour: field background while loading, greyed while holding.
    virtual void SetLoading(bool /*loading*/) {}
    // Register file box: its width in characters of its fixed-pitch font, and its lines.
    virtual int WidthInCharacters() const { return 80; }
    virtual void SetLines(const std::vector<std::string>& /*lines*/) {}
    virtual void ReplaceLine(int /*index*/, const std::string& /*line*/) {}
};

} // namespace dravik
