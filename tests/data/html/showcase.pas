{ 示例程序 <script>alert(1)</script> "&' }
program 问候;
var
  名字, s: string;
  n: integer;
begin
  n := 42;
  s := '你好 <b>"&''</b>';
  (* 多行注释
     第二行 *)
  if n >= 10 then
    writeln('大于十')
  else
    writeln(s);
  名字 := 'abc;
  亄 trail byte opens a comment }
end.
