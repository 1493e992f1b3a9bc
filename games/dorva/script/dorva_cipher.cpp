/*
 * Builds the cipher from DORVA's tables on first use and shares it.
 */
#include "games/dorva/script/dorva_cipher.h"

namespace dorva {

const engine::ScenarioCipher& DorvaCipher() {
  static const engine::ScenarioCipher cipher(kDorvaCipherTables);
  return cipher;
}

}  // namespace dorva
