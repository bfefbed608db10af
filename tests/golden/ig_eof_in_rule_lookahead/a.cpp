// The text ends inside an open template argument list, within a TRACE call.
int x;
std::vector<TRACE(a,
  b)
