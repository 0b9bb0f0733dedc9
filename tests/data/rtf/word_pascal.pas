program Hello;
{ 这是一个注释 }
var
  a, b: integer;
begin
  a := 1;	b := 2;
  if a = b then
    writeln('相等')
  else
    writeln('不相等');
  (* 结束 *)
end.
