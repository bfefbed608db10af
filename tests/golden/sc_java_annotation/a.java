@SuppressWarnings("serial")
class X {
@java.lang.Deprecated(since = "1", forRemoval = false)
@SuppressWarnings({"unchecked", "rawtypes"}) int f(int a) {
@SuppressWarnings("unused") int b = a;
return b;
}
@interface A { int v(); }
}
