/*
 * Splits a line in one scan with two flags: inWord marks that a word has begun, and quoted marks
 * an open double quote. A quote opens and closes inside a word, so ab"c d"e gives the one word abc
 * de, and "" gives an empty word. Outside quotes a backslash is an ordinary character.
 */
#include "model/command_line.h"

namespace tavrin::model {

std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < line.size()
                && std::string_view("\"`$\\").find(line[i + 1]) != std::string_view::npos) {
                // Only these four are unescaped; \n inside quotes stays a backslash and n.
                word += line[++i];
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == '"')
                quoted = true;
            else
                word += c;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inWord)
        words.push_back(std::move(word));
    if (words.empty())
        return std::nullopt;
    return words;
}

}  // namespace tavrin::model
