enum Level implements java.util.function.Supplier<java.util.List<? extends Number>> {
LOW(1), HIGH(5) {
@Override boolean loud() { return true; }
}, MID(3) { };
final int weight;
Level(int weight) { if (weight > 4) weight = 4; this.weight = weight; }
boolean loud() { return false; }
public java.util.List<? extends Number> get() { return null; }
}
