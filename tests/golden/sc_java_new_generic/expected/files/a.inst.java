
[FB]
class C {
[CB]
static java.util.function.Supplier<String> s = new java.util.function.Supplier<>() {
public String get() {
 /* function begin */
[FnB]
 {
 [FR]
 return "s";
 } }/* function end */
 [FE]
 
};
java.util.Map<String, Integer> m = new java.util.HashMap<String, Integer>();
[CE]
}

[FiE]
