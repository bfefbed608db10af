// The directive sits inside the parameter list, which closes on the next line.
template <class T
#define X 1
> class V { };
