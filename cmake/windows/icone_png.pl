#!/usr/bin/perl
# Junta imagens PNG quadradas num .ico com cada tamanho guardado em PNG (o Windows lê PNG em
# qualquer tamanho desde o Vista; o BMP de 256 px sozinho passaria de 250 KB em cada .exe).
# Uso: icone_png.pl SAIDA.ico ENTRADA.png...
use strict;
use warnings;

my ($saida, @entradas) = @ARGV;
die "Uso: $0 SAIDA.ico ENTRADA.png...\n" unless $saida && @entradas;

my @imagens;
for my $arquivo (@entradas) {
    open(my $f, '<:raw', $arquivo) or die "$arquivo: $!\n";
    local $/;
    my $png = <$f>;
    close $f;
    die "$arquivo não é PNG\n" unless substr($png, 0, 8) eq "\x89PNG\r\n\x1a\n" && substr($png, 12, 4) eq 'IHDR';
    my ($largura, $altura) = unpack('NN', substr($png, 16, 8));
    die "$arquivo: $largura x $altura não é um ícone quadrado de até 256 px\n"
        if $largura != $altura || $largura < 1 || $largura > 256;
    push @imagens, [$largura, $png];
}

# Cabeçalho, uma entrada de 16 bytes por imagem, depois as imagens; 256 px se escreve 0.
my $deslocamento = 6 + 16 * @imagens;
my $indice = pack('vvv', 0, 1, scalar @imagens);
my $dados = '';
for my $imagem (@imagens) {
    my ($lado, $png) = @$imagem;
    my $byte = $lado == 256 ? 0 : $lado;
    $indice .= pack('CCCCvvVV', $byte, $byte, 0, 0, 1, 32, length $png, $deslocamento + length $dados);
    $dados .= $png;
}
open(my $f, '>:raw', "$saida.tmp") or die "$saida: $!\n";
print $f $indice, $dados or die "$saida: $!\n";
close $f or die "$saida: $!\n";
rename("$saida.tmp", $saida) or die "$saida: $!\n";
