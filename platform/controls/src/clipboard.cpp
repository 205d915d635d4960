// The in-process clipboard text.
#include <mutex>
#include <optional>

#include "controls.h"

namespace controls {
namespace {
// Both accessors wrap a function-local static, so the mutex and the text are created on first use.
// Every function below takes this lock before it reads or writes Text().
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::optional<std::string>& Text() {
    static std::optional<std::string> t;
    return t;
}
}  // namespace

void SetClipboardText(std::string_view text) {
    std::lock_guard<std::mutex> g(Lock());
    Text() = std::string(text);
}

bool GetClipboardText(std::string& text) {
    std::lock_guard<std::mutex> g(Lock());
    // An empty optional means no text was ever set, or ClearClipboard ran. In that case the out
    // string is left unchanged.
    if (!Text()) return false;
    text = *Text();
    return true;
}

void ClearClipboard() {
    std::lock_guard<std::mutex> g(Lock());
    Text().reset();
}

}  // namespace controls
