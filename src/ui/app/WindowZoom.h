#pragma once
// A window at the zoom of the view settings: its font and every font set on one of its widgets, the
// row heights and column widths of its grids, and the widths fixed for a text, all scale with the zoom.
// The sizes at the normal size are kept on the widgets, so that zooming in and out again gives them
// back exactly; what the window's own code sets later in the zoomed fonts is taken as it is.
#include <functional>

class QMainWindow;
class QWidget;

namespace dravik {

class TViewSettings;

// Brings the window to the settings' zoom now and whenever it changes; afterwards the window's own
// work (a drawing laid out again, say) follows. Widgets created later by the window are taken at the
// next change of the zoom.
void FollowZoom(QWidget& window, TViewSettings& view, std::function<void(int)> zoomed = {});
// The same for a window with a menu bar, which also gets the View menu's zoom and theme entries and
// Help > "&Keyboard Shortcuts...", and grows and shrinks with the zoom, inside its screen.
void FollowView(QMainWindow& window, TViewSettings& view, std::function<void(int)> zoomed = {});

// Brings the window and its widgets from one zoom to another, in per cent.
void ApplyZoom(QWidget& window, int fromPercent, int toPercent);

} // namespace dravik
