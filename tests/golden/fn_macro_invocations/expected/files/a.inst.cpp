
[FB]
GEN(1)
GEN(2)
int main() {
 /* function begin */
[FnB]
 {
 [FR]
 return 0;
 } }/* function end */
 [FE]
 
void h()
    EXCLUDES(mu) {
    /* function begin */
[FnB]

}/* function end */
[FE]

void fatal(int)
NORETURN
{
/* function begin */
[FnB]

}/* function end */
[FE]

#ifdef X
TYPES(DEFINE_FLAG)
#endif

[FiE]
