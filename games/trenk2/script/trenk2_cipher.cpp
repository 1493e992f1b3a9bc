/*
 * Builds the cipher from TRENK2's tables on first use and shares it.
 */
#include "games/trenk2/script/trenk2_cipher.h"

namespace trenk2 {

const engine::ScenarioCipher& Trenk2Cipher() {
  static const engine::ScenarioCipher cipher(kTrenk2CipherTables);
  return cipher;
}

}  // namespace trenk2
