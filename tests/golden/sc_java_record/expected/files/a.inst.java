
[FB]
record Point(int x, int y) {
[CB]
Point {
 /* function begin */
[FnB]

if ([C2/3]) x = 0;
}/* function end */
[FE]

int sum() {
 /* function begin */
[FnB]
 {
 [FR]
 return x + y;
 } }/* function end */
 [FE]
 
[CE]
}
class Outer {
[CB]
record Box<T extends Comparable<T>>(T v) implements Comparable<Box<T>> {
[CB]
public int compareTo(Box<T> o) {
 /* function begin */
[FnB]
 {
 [FR]
 return v.compareTo(o.v);
 } }/* function end */
 [FE]
 
[CE]
}
int f() {
 /* function begin */
[FnB]

record Local(int a) {
[CB][CE]
 }
{
[FR]
return new Local(1).a();
}
}/* function end */
[FE]

[CE]
}

[FiE]
