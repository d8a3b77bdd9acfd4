#include "theme.h"

namespace zok::theme {

QString solid(const Token& token, bool scuro) { return token.per(scuro); }

}  // namespace zok::theme
