class C {
static java.util.function.Supplier<String> s = new java.util.function.Supplier<>() {
public String get() { return "s"; }
};
java.util.Map<String, Integer> m = new java.util.HashMap<String, Integer>();
}
