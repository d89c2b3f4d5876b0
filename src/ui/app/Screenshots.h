#pragma once
// Pictures of the program's windows as PNG files, taken as a student meets them, for the user guide,
// the README and the screenshot test (which runs the tour under a virtual X server at two screen
// sizes). The program itself never takes them.
#include <QString>
#include <QStringList>

namespace dravik {

class TDravikApplication;
class TScriptedUserInterface;

// The pictures of the tour, in its order (file names without the size and extension).
QStringList ScreenshotNames();

// Starts the application in the examples folder (which must hold the bundled examples; the tour opens
// and runs them, so pass a copy) and saves each window of the tour as "<name>-<suffix>.png" in the
// folder (created when missing): the welcome window; the four configuration pages; the pipelined
// window after 10 cycles of sum (also in each theme: light, dark, colour-blind) with its activity and
// usage diagrams, functionality table,
// instruction memory and breakpoints; the data memory of strcpy in byte view after its run; the
// microprogrammed window after 20 cycles of sum and its microcode editor. Returns the names that
// could not be saved (empty when all were).
QStringList SaveScreenshots(TDravikApplication& application, TScriptedUserInterface& userInterface,
                            const QString& examplesFolder, const QString& folder, const QString& suffix);

} // namespace dravik
