#pragma once
// Error exceptions of the core. Internal errors carry a message text; commands do not catch them and
// the user interface shows the text in a message box.
#include <stdexcept>
#include <string>

namespace dravik {

// Any error raised by the simulator or a model; what() is the text shown to the user.
class EDravikError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file could not be opened, read, written or renamed. The message names the file and the reason.
class EInOutError : public EDravikError {
public:
    using EDravikError::EDravikError;
};

// A text typed by the user is not a number in the expected form.
class EConvertError : public EDravikError {
public:
    using EDravikError::EDravikError;
};

} // namespace dravik
