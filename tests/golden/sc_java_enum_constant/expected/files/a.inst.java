
[FB]
enum Level implements java.util.function.Supplier<java.util.List<? extends Number>> {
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
 
public java.util.List<? extends Number> get() {
 /* function begin */
[FnB]
 {
 [FR]
 return null;
 } }/* function end */
 [FE]
 
}

[FiE]
