/*
 * Builds one cipher on the first call and shares it afterwards.
 */
#include "branch2/script/mastov_cipher.h"

namespace branch2 {

const engine::ScenarioCipher& MastovCipher() {
  static const engine::ScenarioCipher cipher(kMastovCipherTables);
  return cipher;
}

}  // namespace branch2
