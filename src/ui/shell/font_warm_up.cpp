#include "ui/shell/font_warm_up.h"

#include <fontconfig/fontconfig.h>
#include <system_error>
#include <thread>

namespace kelvaro {

void warmUpFontConfiguration() {
    try {
        // Detached: the program may end before it is done (a second start hands over and
        // ends), and nothing waits for it. Fontconfig makes its configuration once, whichever
        // thread asks first.
        std::thread([] { FcInit(); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the first text loads the configuration itself.
    }
}

} // namespace kelvaro
