/*
 * Goes through the arguments in order and returns the text for the first informational option it
 * finds, so "-h --version" prints only the help.
 */
#include "app/informational_options.h"

namespace tavrin::app {

std::optional<std::string> InformationalText(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        // Options match whole and by case only: "-v" or "--Version" is not one of them.
        if (argument == "--version" || argument == "-V")
            return std::string("tavrin ") + TAVRIN_VERSION + "\n";
        if (argument == "--help" || argument == "-h" || argument == "/?")
            return "Usage: tavrin [/Start | /Kill]\n"
                   "Sets up the keyboard: remaps keys, records macros, sets lighting, switches and backs up\n"
                   "profiles, and performs the G keys. It lives in the tray; starting it again opens its window.\n"
                   "\n"
                   "  /Start      start hidden in the tray (as at login)\n"
                   "  /Kill       end the instance that runs\n"
                   "  --help      show this text\n"
                   "  --version   show the version\n"
                   "\n"
                   "tavrinctl does the same from a terminal; 'tavrinctl doctor' says why a keyboard cannot be used.\n";
    }
    // Nothing here means no argument asked for text.
    return std::nullopt;
}

}  // namespace tavrin::app
