// Sin and Cos of the script language, the same on every build: the argument is reduced by multiples of
// pi/2 exactly (with the bits of 2/pi, as fdlibm does), so a huge argument gives its true sine and not
// the argument or the noise of the x87's 66-bit pi, which the C library of the Windows builds passes on.
#pragma once

namespace script {

double Sine(double x);
double Cosine(double x);

}  // namespace script
