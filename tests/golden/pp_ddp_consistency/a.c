/* Repeated and opposite clauses each hold conditions, to show how numbers are given. */
void f(int c) {
#ifdef A
c = 1;
#endif
#ifdef A
if (c) c = 2;
#endif
#ifdef A
if (c) c = 3;
#else
if (c) c = 4;
#endif
#if A
if (c) c = 5;
#elif B
if (c) c = 6;
#endif
#ifdef A
if (c) c = 7;
#else
c = 8;
#endif
}
#endif
