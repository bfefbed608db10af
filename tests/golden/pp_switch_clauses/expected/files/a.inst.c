
/* Each clause that closes the switch needs its own default, [DP5] and [DP6], as only one gets
   compiled. */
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
break;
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
break;
default:
	[DP5]
}
}
#else
break;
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
break;
default:
	[DP8]
}
}
}/* function end */
[FE]


[FiE]
