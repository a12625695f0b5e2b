// Which Windows version and edition the notifier runs on, as far as the first-run defaults care.
#pragma once

#include "platform/OsFacts.h"

#include <stdexcept>

namespace zz {

enum TOsFamily : int {
    ofUnknown = 0,
    ofWin95 = 1,
    ofWin95OSR2 = 2,
    ofWin98 = 3,
    ofWin98SE = 4,
    ofWinME = 5,
    ofWinNT31 = 6,
    ofWinNT35 = 7,
    ofWinNT351 = 8,
    ofWinNT4 = 9,
    ofWin2000 = 10,
    ofWinXP = 11,
    ofWin2003 = 12,
};

enum TOsProductType : int {
    opUnknown = 0,
    opWorkstation = 1,
    opServer = 2,
    opAdvancedServer = 3,
    opPersonal = 4,
    opProfessional = 5,
    opDatacenterServer = 6,
};

// A number that cannot be read, such as a service-pack code with a letter in its digits.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

TOsFamily QueryOsFamily(const TOsFacts& Facts = ReadOsFacts());
// Throws EConvertError on Windows NT 4.0 when the service-pack code cannot be read.
TOsProductType QueryOsProductType(const TOsFacts& Facts = ReadOsFacts());
// The service-pack number of Windows NT 4.0; throws EConvertError when its code has a letter.
int QueryServicePackMajor(const TOsFacts& Facts = ReadOsFacts());

} // namespace zz
