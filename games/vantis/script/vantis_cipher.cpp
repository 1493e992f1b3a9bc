/*
 * Builds the cipher from its tables once, on first use.
 */
#include "games/vantis/script/vantis_cipher.h"

namespace vantis {

const engine::ScenarioCipher& VantisCipher() {
  static const engine::ScenarioCipher cipher(kVantisCipherTables);
  return cipher;
}

}  // namespace vantis
