
[FB]
class T {
[CB]
void run(int c) {
 /* function begin */
[FnB]

if ([C2/3]) c = 0;
Runnable r = new Runnable() {
public void go(int d) {
 /* function begin */
[FnB]

if ([C2/3]) d = 1;
}/* function end */
[FE]

};
if ([C4/5]) c = 2;
int[] v = new int[10];
java.util.List<String> l = new java.util.ArrayList<String>();
Comparator<T> k = new Comparator<T>() {
int n() {
 /* function begin */
[FnB]
 if ([C2/3]) c = 3; {
 [FR]
 return 0;
 } }/* function end */
 [FE]
 
};
}/* function end */
[FE]

[CE]
}

[FiE]
