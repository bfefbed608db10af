/* head */

[FB]
#  include <x.h>
#define A(x) \
  (x)
# 1 "a.c"
#pragma once
%:undef A

[FiE]
