#pragma once
#include "application.hpp"

typedef struct _WebKitWebContext WebKitWebContext;

namespace veltra::host {

// Serves veltra://localhost/... from the embedded content table.
void register_content_scheme(WebKitWebContext* context, const AppContext& app);

}  // namespace veltra::host
