/*
 * Builds SORBE's cipher from its tables once, on first use.
 */
#include "games/sorbe/script/sorbe_cipher.h"

namespace sorbe {

const engine::ScenarioCipher& SorbeCipher() {
  static const engine::ScenarioCipher cipher(kSorbeCipherTables);
  return cipher;
}

}  // namespace sorbe
