u.vq >more.cmd
u.vq >new.out
