// TRY is not the keyword, yet the catch block still gets [EX2].
void f()
{
  TRY { g(); } catch (E e) { }
}
