
[FB]
enum Level implements java.util.function.IntSupplier {
LOW(1), HIGH(5) {
@Override boolean loud() {
 /* function begin */
[FnB]
 {
 [FR]
 return true;
 } }/* function end */
 [FE]
 
}, MID(3) { };
final int weight;
Level(int weight) {
 /* function begin */
[FnB]
 if ([C2/3]) weight = 4; this.weight = weight; }/* function end */
 [FE]
 
boolean loud() {
 /* function begin */
[FnB]
 {
 [FR]
 return false;
 } }/* function end */
 [FE]
 
public int getAsInt() {
 /* function begin */
[FnB]
 {
 [FR]
 return weight;
 } }/* function end */
 [FE]
 
}

[FiE]
