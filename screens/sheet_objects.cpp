/*
 * Builds the font request for the property sheets' pages from the current language's font record.
 */
#include "screens/sheet_objects.h"

#include <cstring>
#include <string>

#include "engine/engine_context.h"
#include "platform/ui/ui_host.h"

namespace engine {

plat::Font* SheetPageFont(const SheetObjects& objects, plat::ui::UiHost& host) {
  const FontRecord* r = objects.ctx ? objects.ctx->app.FontSlot(objects.ctx->language) : nullptr;
  if (!r) return nullptr;
  plat::FontRequest req;
  req.height = 14;
  req.weight = 400;
  req.charset = r->charset;
  // The face name may fill its array without a terminator.
  req.face = std::string(r->face2, ::strnlen(r->face2, sizeof r->face2));
  return host.fonts().Get(req);
}

}  // namespace engine
