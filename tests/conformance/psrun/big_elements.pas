type TBig = array[0..999999] of Integer;
var B: array of TBig;

procedure Click;
begin
  try
    SetArrayLength(B, 400);
  except
    Print(ExceptionParam);
  end;
  if B[399][0] = 0 then Print('reached');
end;
