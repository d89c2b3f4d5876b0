#pragma once
// Pictures of the program's windows as PNG files, for the documentation and the start-up test.
#include <QString>

namespace dravik {

class TDravikApplication;

// Saves welcome.png, configuration.png (first page), encoding.png and micro.png into folder (created
// when missing), passing through the configuration window as the user would. True when all were saved.
bool SaveScreenshots(TDravikApplication& application, const QString& folder);

} // namespace dravik
