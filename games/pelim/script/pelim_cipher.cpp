/*
 * Builds the one shared cipher from PELIM's tables on first use.
 */
#include "games/pelim/script/pelim_cipher.h"

namespace pelim {

const engine::ScenarioCipher& PelimCipher() {
  static const engine::ScenarioCipher cipher(kPelimCipherTables);
  return cipher;
}

}  // namespace pelim
