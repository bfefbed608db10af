
[FB]
@SuppressWarnings("serial")
class X {
[CB]
@java.lang.Deprecated(since = "1", forRemoval = false)
@SuppressWarnings({"unchecked", "rawtypes"}) int f(int a) {
 /* function begin */
[FnB]

@SuppressWarnings("unused") int b = a;
{
[FR]
return b;
}
}/* function end */
[FE]

@interface A { int v(); }
[CE]
}

[FiE]
