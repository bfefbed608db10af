
[FB]
int g(void);
void f(int a)
{
/* function begin */
[FnB]

  IF_OK([C2/3]) g();
}/* function end */
[FE]


[FiE]
