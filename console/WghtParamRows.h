#pragma once

namespace ormik {

// Tops of the three parameter rows (Остаток, Доза, Предел) in the parameter frame, in
// layout pixels: the window places the rows there and the edit box moves to the row being
// edited.
constexpr int kParamRowTops[] = {17, 39, 61};

}  // namespace ormik
