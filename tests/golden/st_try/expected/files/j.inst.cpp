
// Counts each handler on entry, before its body rethrows or assigns.
[FB]
void f(int a)
{
/* function begin */
[FnB]

  try { g(); }
  catch (const E& e) {
  	[EX2] throw; }
  catch (...)
  {
  	[EX3]
    a = 0;
  }
  while ([C4/5]) { if ([C6/7]) continue; goto out; }
out:
  a = 1;
}/* function end */
[FE]


[FiE]
