#pragma once

#include <QString>

#include <exception>

namespace trelvo {

// The text of a caught failure, as errorText() gives it for a std::exception.
QString failureText(std::exception_ptr error);

} // namespace trelvo
