# Os dois comandos do README: make run e make test.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
NORMAL := build/normal
SANIT := build/sanitizers
CMAKE_GERAR := cmake -G Ninja -Wno-dev

.PHONY: all deps build test test-normal test-sanitizers run bench fuzz clean

all: build

deps:
	@bash scripts/instalar-dependencias.sh

build: deps
	$(CMAKE_GERAR) -S . -B $(NORMAL) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBE_WERROR=ON
	cmake --build $(NORMAL) -j $(JOBS)

test: deps test-normal test-sanitizers

test-normal: build
	ORBE_EXIGIR_LOCALE=1 ctest --test-dir $(NORMAL) --output-on-failure -j $(JOBS)

test-sanitizers: deps
	$(CMAKE_GERAR) -S . -B $(SANIT) -DCMAKE_BUILD_TYPE=Debug -DORBE_SANITIZE=ON -DORBE_BENCH=OFF -DORBE_WERROR=ON
	cmake --build $(SANIT) -j $(JOBS)
	ORBE_EXIGIR_LOCALE=1 ctest --test-dir $(SANIT) --output-on-failure -j $(JOBS)

run: build
	@bash scripts/executar.sh $(NORMAL)

bench: build
	@bash bench/rodar.sh $(NORMAL)

# Fuzzing com o libFuzzer (clang): fora do make test. FUZZ_SEGUNDOS por alvo, em paralelo.
FUZZ := build/fuzz
FUZZ_SEGUNDOS ?= 60
FUZZ_ALVOS ?= xlsx xlsx_partes xls ods arquivo_criticas listas_referencia regras_campo
fuzz: deps
	$(CMAKE_GERAR) -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBE_FUZZ=ON -DORBE_WERROR=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORBE_JANELA=OFF -DORBE_BENCH=OFF
	cmake --build $(FUZZ) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_ALVOS))
	bash fuzz/rodar.sh $(abspath $(FUZZ)) $(FUZZ_SEGUNDOS) $(FUZZ_ALVOS)

clean:
	rm -rf build
