
/* Opposite clauses do not share numbers: `c = 3` has 4/5, `c = 4` has 6/7. */
[FB]
void f(int c) {
 /* function begin */
[FnB]

#ifdef A
c = 1;
#endif
#ifdef A
if ([C2/3]) c = 2;
#endif
#ifdef A
if ([C4/5]) c = 3;
#else
if ([C6/7]) c = 4;
#endif
#if A
if ([C8/9]) c = 5;
#elif B
if ([C10/11]) c = 6;
#endif
#ifdef A
if ([C12/13]) c = 7;
#else
c = 8;
#endif
}/* function end */
[FE]

#endif

[FiE]
