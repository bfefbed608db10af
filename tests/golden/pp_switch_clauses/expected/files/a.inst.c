
[FB]
void f(int x) {
 /* function begin */
[FnB]

#ifdef A
{
[SB1]
switch (x) {
#else
{
[SB1]
switch (x + 1) {
#endif
case 1: [DP2]
 x = 2;
default:
	[DP3]
}
}
{
[SB1]
switch (x) {
case 1: [DP4]
 x = 3;
#ifdef A
default:
	[DP5]
}
}
#else
default:
	[DP6]
}
}
#endif
#ifdef B
{
[SB1]
switch (x) {
#endif
case 2: [DP7]
 x = 4;
default:
	[DP8]
}
}
}/* function end */
[FE]


[FiE]
